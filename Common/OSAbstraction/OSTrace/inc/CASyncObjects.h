#pragma once

// The lock classes built on the OS semaphores: the lock base CASyncObject, CAMutex (a mutex the
// process that holds it may lock again) and CASemaphore (a counting semaphore object).
#include "CAMutex.h"
#include "CASemaphore.h"
#include "CASyncObject.h"
