// A fixture for the layer check: the core calls the platform, never the system.
#include <unistd.h>
