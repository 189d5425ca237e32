// The desktop program. The launch layer is chosen here: the demo of the
// engine's visual nodes until the game's own application is plugged in.

#include "app/DemoApplication.h"
#include "app/Program.h"

int main(int argc, char** argv) { return app::programMain(argc, argv, &app::createDemoApplication); }
