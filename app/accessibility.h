#pragma once

class TfTourelix;

// Accessible names for the controls that have no text of their own to be read by, saying their role.
// Controls whose text speaks (buttons, answers, static texts, the list) are left to read it.
void nameControlsForAccessibility(TfTourelix &form);
