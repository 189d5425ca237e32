#include "lobby/QuizShare.h"

#include "engine/base/Log.h"

QuizShare* QuizShare::create() { return engine::createAutoreleased<QuizShare>(); }

bool QuizShare::init() {
    if (!Node::init()) return false;
    setVisible(false);
    return true;
}

void QuizShare::setStartCallback(const Callback& callback, float delay) {
    _startCallback = callback;
    _startDelay = delay;
}

void QuizShare::setRemoveCallback(const Callback& callback, float delay) {
    _removeCallback = callback;
    _removeDelay = delay;
}

void QuizShare::initView() {}

void QuizShare::reloadAvatar() {}

void QuizShare::start() { VQ_LOG("QuizShare: the share card is not available yet"); }
