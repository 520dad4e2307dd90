#pragma once
// What one push of a milestone to Productboard gives back to the push dialog.

#include "features/productboard/domain/sync_result.g.h"
