#pragma once
// A contributor's share of a repository's contributions.

#include "features/repository/domain/contributor_distribution.g.h"
