// See aeffectx.h: both names lead to the same bridged declarations.
#pragma once
#include "aeffectx.h"
