#include "quiz/ResultScreen.h"

#include "engine/core/Director.h"
#include "foundation/Globals.h"
#include "lobby/Lobby.h"

ResultScreen* ResultScreen::create() {
    return engine::createAutoreleased<ResultScreen>();
}

bool ResultScreen::init() {
    if (!engine::Node::init()) return false;
    setContentSize(engine::Size(DISPLAY_WIDTH, DISPLAY_HEIGHT));
    setVisible(false);
    return true;
}

void ResultScreen::setInformation(int points, int correct) {
    _points = points;
    _correct = correct;
}

void ResultScreen::addExtraReward(int kind) {
    _extraRewards.push_back(kind);
}

void ResultScreen::toggleDisplay() {
    setVisible(!isVisible());
}

void ResultScreen::startAnimation() {
    _started = true;
    if (Lobby* lobby = Lobby::create()) engine::Director::getInstance()->replaceScene(lobby);
}
