#pragma once

#include <QAbstractItemView>
#include <QListView>
#include <QTableView>

// A list or a table that shares its current row with a map: Qt's views tell a screen reader that their new
// current item has the focus even when they have not, and the reader would leave the map, or the quiz, for it.
// Chosen from elsewhere, the row changes without a word.
template<class View> class SharedCurrentView : public View
{
public:
    using View::View;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        if (this->hasFocus())
            View::currentChanged(current, previous);
        else
            this->QAbstractItemView::currentChanged(current, previous);
    }
};

using CastleListView = SharedCurrentView<QListView>;
using CastleTableView = SharedCurrentView<QTableView>;
