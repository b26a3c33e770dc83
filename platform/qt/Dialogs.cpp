/*
 * Hands out Qt's dialogs, created on first use, unless overridden; nested overrides must end in
 * reverse order of creation.
 */
#include "Dialogs.h"

#include "QtDialogs.h"

namespace {

DialogService* overridden = nullptr;

} // namespace

DialogService& Dialogs() {
    static QtDialogs real;
    return overridden ? *overridden : real;
}

DialogOverride::DialogOverride(DialogService& dialogs) : previous_(overridden) {
    overridden = &dialogs;
}

DialogOverride::~DialogOverride() {
    overridden = previous_;
}
