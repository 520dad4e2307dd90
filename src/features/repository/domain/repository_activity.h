#pragma once
// What the repository screens show of a repository's stored commits and contributors.

#include "features/repository/domain/repository_activity.g.h"
