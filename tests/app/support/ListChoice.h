// Window tests
// ListChoice: an item chosen from the list of a pop-up button or a combo box with the real mouse.
#pragma once

#import <AppKit/AppKit.h>

#include <functional>

// Opens the list of the pop-up button or combo box (in a key window on the session's display) and
// chooses the item, as a person does. GNUstep tracks these lists with the X pointer, so posted
// events alone cannot drive them: a pop-up button is pressed with the X pointer (xdotool), the
// pointer moved onto the item once the menu shows and released once the item is highlighted; a
// combo box's button is clicked, then the item in the list it shows, each with the pointer moved
// there and the click posted (the combo box reads the pointer and the events' positions). Returns
// once the list has closed and the events it caused are handled; std::runtime_error when the list
// does not show and close within 30 s, or the control is neither kind.
void ChooseFromList(NSControl* control, NSInteger item);

// Dispatches the application's events (and runs its run loop) until the condition holds; false when
// it still does not after the time-out.
bool DispatchEventsUntil(const std::function<bool()>& condition, double seconds = 30);
