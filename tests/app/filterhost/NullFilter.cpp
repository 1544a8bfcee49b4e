// An add-on whose NewFilter offers no filter.
#include <Filter.h>

Filter* NewFilter(long)
{
	return nullptr;
}
