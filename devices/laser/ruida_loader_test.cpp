#include "devices/laser/ruida_loader.h"
