// A small add-on: one function and one piece of data to look up, and a call into the C library
// as add-ons make it.
#include <cstring>

extern "C" {

__attribute__((visibility("default"))) int test_addon_value = 42;

__attribute__((visibility("default"))) int test_addon_twice(int value)
{
	return value * 2;
}

__attribute__((visibility("default"))) const char* test_addon_describe(int status)
{
	return strerror(status);
}
}
