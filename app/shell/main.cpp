#include "App.h"

int main(int argc, char** argv)
{
	BApplication::SetCommandLine(argc, argv);
	App* app = new App();
	app->Run();
	return 0;
}
