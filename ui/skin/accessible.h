#pragma once
// Screen readers and other assistive technology see the skin's windowless
// controls through Qt's accessibility interfaces. The widget of a skinned
// window answers with the controls that mean something to a reader as its
// children: buttons, options, check boxes, texts, text boxes, lists and their
// rows, progress bars and sliders, and any control with an accessible name;
// layout containers between them are passed through. A control's interface
// is made when a reader first asks for it and dropped when the control goes,
// so it never keeps a control alive. UI thread only.
//
// A control's name is its accessible name (the "accessiblename" attribute, or
// set by code for rows that read as one sentence), else its text, else its
// tooltip. Its role follows its kind; "accessiblerole" names another one
// ("pagetab", "treeitem", "listitem", "menuitem", "button", "text", "graphic").

class CControlUI;

// Makes skinned windows answer readers; once, after the UI runtime exists.
void InstallSkinAccessibility();

// Tell a listening reader what changed. Nothing happens when none listens;
// state, value and name changes only for controls a reader has asked about.
void AnnounceFocus(CControlUI* control);
void AnnounceStateChange(CControlUI* control);
void AnnounceValueChange(CControlUI* control);
void AnnounceNameChange(CControlUI* control);

// The control is going: its interface, if any, is dropped.
void ForgetAccessible(CControlUI* control);
