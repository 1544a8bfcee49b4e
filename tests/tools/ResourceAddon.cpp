// A small add-on that carries resources attached at build time.
extern "C" int ResourceAddonMarker()
{
	return 7;
}
