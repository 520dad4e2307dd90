#pragma once
// Productboard's features and feature statuses as this application reads them: the records the
// Productboard client returns, and the status classifiers the push and its screens choose by.

#include "features/productboard/domain/productboard_feature.g.h"
