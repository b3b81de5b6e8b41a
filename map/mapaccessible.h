#pragma once

class MapView;

// The map as a screen reader sees it: a list named "Carte" whose items are its marks, each read by its castle's
// name, then what it says (a right or wrong answer) and the castle's description. The item of the chosen mark
// has the focus while the map has it, so that the screen reader follows the arrows from mark to mark.

// Makes MapView's accessible interface the one above; once is enough, more are harmless.
void installMapAccessibility();
// Tells the screen reader that the mark `index` is chosen: the focus moves to it when the map has the focus.
void markChosenForAccessibility(MapView *view, int index);
// Tells that no mark lies further in the direction of the arrow pressed.
void mapEdgeForAccessibility(MapView *view);
