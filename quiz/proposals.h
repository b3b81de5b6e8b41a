#pragma once

#include "catalogue/castle.h"

class Random;

// The expected answer when none of the proposals is the castle's name, and its two other forms.
inline constexpr char NoCorrectAnswer[] = "Aucune réponse correcte";
inline constexpr char NoCorrectCaption[] = " Aucune réponse correcte";
inline constexpr char NoCorrectItem[] = "--Aucune réponse correcte--";

struct Proposals
{
    QList<QByteArray> texts; // sorted byte-wise
    QByteArray answer;       // the castle's name, or NoCorrectAnswer
};

// Hides `correct` among `n` names drawn from `castles`, or, one time in six when `noAnswer` is on,
// leaves it out. A list with fewer than n other distinct names yields them all (plus the correct name
// unless left out) instead of n: fewer proposals, never a search without end.
Proposals buildProposals(qint32 n, const QByteArray &correct, bool noAnswer, const TCastles &castles, Random &random);

// A list item whose text starts with "--" stands for what lies between the dashes (counted in
// characters); any other text stands for itself.
QByteArray stripDashes(const QByteArray &text);
