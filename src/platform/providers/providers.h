#pragma once
// The one include for code that declares or uses providers: the container, the provider kinds,
// families, notifiers, Ref and AsyncValue. See README.md beside this file for examples.

#include "platform/providers/async_value.h"
#include "platform/providers/container.h"
#include "platform/providers/notifier.h"
#include "platform/providers/provider.h"
#include "platform/providers/ref.h"
