#pragma once
// Activities of people on the issues that milestones reference.

#include "features/planning/domain/issue_activity.g.h"
