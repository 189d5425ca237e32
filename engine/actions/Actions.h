#pragma once
// Every action kind in one include, for game code.

#include "engine/actions/Action.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/ActionTween.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/TransformActions.h"
