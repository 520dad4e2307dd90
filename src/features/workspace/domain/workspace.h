#pragma once
// Workspaces, their GitHub repositories, and the evidence items of slippage risks.

#include "features/workspace/domain/workspace.g.h"
