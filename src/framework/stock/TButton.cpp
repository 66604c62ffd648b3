/*
 * A push button that paints a flat face coloured by its state. It tracks a press through press_,
 * so a click fires only when the pressed button is released over it. Enter, or Space without
 * Shift, also clicks. Click goes to the attached action when there is one, and otherwise to
 * OnClick. The button registers as the action's client and unregisters when the action is replaced
 * or the button is destroyed.
 */
#include "TButton.h"

#include <QPainter>

#include "TAction.h"
#include "framework/window/TAccessibleEvents.h"
#include "framework/window/TPlatformStyle.h"

TButton::~TButton() {
    if (action_) action_->RemoveClient(this);
}

void TButton::SetText(const QString& text) {
    // Equal text skips both the repaint and the accessibility notice.
    if (text == text_) return;
    text_ = text;
    Repaint();
    TAccessibleEvents::NameChanged(this);
}

void TButton::SetAction(TAction* action) {
    if (action == action_) return;
    if (action_) action_->RemoveClient(this);
    action_ = action;
    if (action_) action_->AddClient(this);
}

void TButton::Click() {
    if (action_) {
        // The action learns which component triggered it before it runs.
        action_->SetActionComponent(this);
        action_->Execute();
    } else if (OnClick) {
        OnClick(this);
    }
}

void TButton::Paint(QPainter& painter) {
    // Flat face with a 1-pixel border, the colours of the system's buttons.
    const TPlatformStyle::TButtonColours& look = TPlatformStyle::Current().Button;
    // The first true test wins: disabled over pressed, pressed over hover, hover over focus.
    const TPlatformStyle::TButtonState& state = !AbsoluteEnabled() ? look.Disabled
                                                : IsPressed()      ? look.Pressed
                                                : IsMouseOver()    ? look.Hot
                                                : IsFocused()      ? look.Focused
                                                                   : look.Normal;
    const QRectF box = LocalRect();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(box, state.Face);
    painter.setPen(QPen(state.Border, 1));
    // The half-pixel inset puts the 1-pixel line on pixel centres with antialiasing off. An
    // 80-wide box is outlined from 0.5 to 79.5.
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    if (IsFocused()) {
        // The inner focus line of a focused button.
        painter.setPen(QPen(state.Border, 1));
        painter.drawRect(box.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(font);
    painter.setPen(state.Ink);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text_);
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    if (press_.Press(button)) Repaint();
    TControl::MouseDown(button, shift, x, y);
}

void TButton::MouseMove(TShiftState, float x, float y) {
    if (press_.Move(IsHit({x, y}))) Repaint();
}

void TButton::MouseUp(TMouseButton button, TShiftState, float x, float y) {
    // A release that press_ doesn't match does nothing. A matched one repaints, and clicks only
    // when the pointer is still on the button.
    if (!press_.Release(button)) return;
    Repaint();
    if (IsHit({x, y})) Click();
}

void TButton::KeyDown(int& key, const QString&, TShiftState shift) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool space = key == Qt::Key_Space && !shift;
    if (!enter && !space) return;
    // Setting key to 0 marks the key as consumed.
    key = 0;
    Click();
}

void TButton::DoMouseCaptureLost() {
    // Losing capture ends the press without a click.
    if (press_.Cancel()) Repaint();
}
