/*
 * Shows the changedir.xml dialog and passes its notifications to PostCloseAnswer with
 * kConfirmOrCancel.
 */
#include "settings/change_dir.h"

#include "window/close_buttons.h"

ChangeDir::ChangeDir() : SkinnedDialog("changedir.xml", "changedir", "ChangeDir") {}

void ChangeDir::Notify(TNotifyUI& msg) { PostCloseAnswer(*this, msg, kConfirmOrCancel); }
