#include "frload_texts.h"
