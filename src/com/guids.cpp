// The GUIDs the generated headers declare are defined here, once.
#include <initguid.h>

#include "cadintegr.h"
#include "marlowick.h"
