/*
 * Holds the single process-wide KeyboardManager, made on first use.
 */
#include "KeyboardManager.h"

KeyboardManager& KeyboardManager::shared() {
    static KeyboardManager manager;
    return manager;
}
