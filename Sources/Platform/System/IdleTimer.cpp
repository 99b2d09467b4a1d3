/*
 * Holds the single process-wide IdleTimer, made on first use.
 */
#include "IdleTimer.h"

IdleTimer& IdleTimer::shared() {
    static IdleTimer timer;
    return timer;
}
