// The desktop program: the game, or the engine's node demo with --demo.

#include "app/GameApplication.h"
#include "app/Program.h"

int main(int argc, char** argv) {
    return app::programMain(argc, argv, &app::createApplication, &app::firstScreenPictures);
}
