// An add-on that needs a function no loaded library defines, so loading it fails.
extern "C" int test_addon_nowhere(int value);

extern "C" __attribute__((visibility("default"))) int test_addon_calls_nowhere(int value)
{
	return test_addon_nowhere(value) + 1;
}
