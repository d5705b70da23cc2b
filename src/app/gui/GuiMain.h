#pragma once
#include "app/GuiMain.h"
