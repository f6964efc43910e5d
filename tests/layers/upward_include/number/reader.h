// A fixture for the layer check: the number layer may not see the console.
#include "console/console.h"
