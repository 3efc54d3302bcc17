#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/DuiControlFactory.h"
#include <vector>

// Appends a new record for each of the framework's own controls, in the order in which
// the factories are asked.
DUIKIT_API void CreateBuiltinControlFactories(std::vector<DuiControlFactory*>& factories);
