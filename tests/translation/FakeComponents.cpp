#include "FakeComponents.h"
