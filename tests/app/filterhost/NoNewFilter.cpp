// A loadable library that is no filter add-on: it lacks NewFilter.
extern "C" int NotAFilter()
{
	return 1;
}
