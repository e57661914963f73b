// Part names live with the platform's shared helpers, where the filters reach them too.
#pragma once

#include "kx/part_name.h"
