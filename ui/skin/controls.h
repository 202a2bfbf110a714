#pragma once
// Everything a skinned window needs from the skin library. UI thread only.

#include "ui/skin/button.h"
#include "ui/skin/container.h"
#include "ui/skin/control.h"
#include "ui/skin/dialog_builder.h"
#include "ui/skin/edit.h"
#include "ui/skin/label.h"
#include "ui/skin/list.h"
#include "ui/skin/notify.h"
#include "ui/skin/paint_manager.h"
#include "ui/skin/picture.h"
#include "ui/skin/progress.h"
#include "ui/skin/video_frame.h"
