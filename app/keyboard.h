#pragma once

#include <memory>

class QObject;
class TfTourelix;

// Lets the quiz be played from the keyboard alone: keys 1 to 6 choose an answer button, the Up and
// Down arrows move through the list of answers, Return and Enter click the start button. During a
// slideshow Return, Enter and Space click the pause button and Escape the start button ("Stop"). The
// controls' tooltips tell these keys (the answers' captions are the answers and stay as they are).
// While a name field has the focus every key is the field's: neither these nor the menus' keys act.
// The filter lives as long as the returned object, which must not outlive the form.
std::unique_ptr<QObject> installKeyboardPlay(TfTourelix &form);
