#pragma once

class TfTourelix;

// The greyed hints (placeholders) of fields that have nothing to say yet: how to start the quiz
// before its first question, how to start another once it is over, what to do once a slideshow has
// ended or been stopped. They are never the fields' text. While a setting waits for "Nouveau quiz", the two
// feedback fields say so instead, whatever the hint.
enum class Hint { None, HowToStart, HowToGoOn, AfterSlideshow };
void showHint(TfTourelix &form, Hint hint);
