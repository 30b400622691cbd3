// QDDUI - dialog framework
// DUIReferenceEventIF: IDUIReferenceEventIF, a listener to changes of a dialog model object.
#pragma once

// Event codes of the dialog model.
enum : int
{
    // The value changed without going through its control; the controls showing it redraw.
    DUI_REFERENCE_EVENT_VALUE_CHANGED = 2
};

// IDUIReferenceEventIF: receives the change events that a model object passes on.
class IDUIReferenceEventIF
{
public:
    virtual ~IDUIReferenceEventIF() = default;
    virtual void OnReferenceEvent(int nEvent, int nParam) = 0;
};
