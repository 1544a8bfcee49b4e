// A small add-on: one function and one piece of data to look up.
extern "C" {

__attribute__((visibility("default"))) int test_addon_value = 42;

__attribute__((visibility("default"))) int test_addon_twice(int value)
{
	return value * 2;
}
}
