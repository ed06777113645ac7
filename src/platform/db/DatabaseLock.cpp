/*
 * Defines the one process-wide recursive mutex declared as DatabaseLock.
 */
#include "platform/db/DatabaseLock.h"

std::recursive_mutex DatabaseLock;
