#pragma once

#include "geo/geopoint.h"
#include "map/mapview.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <optional>

// A castle on the map as the suites write it: one row of a model, its place and what it says.
struct Mark
{
    QString name;
    double latitude = 0;
    double longitude = 0;
    MarkKind kind = MarkKind::Plain;
    QString description{};
    QString label{};
    // The row's linked place (a wrong answer's castle), if it has one.
    std::optional<GeoPoint> linkedPlace{};
    QString linkedName{};
};

// `marks` as the rows of a model that `view` shows and owns, each with its place.
inline QStandardItemModel *setMarks(MapView &view, const QList<Mark> &marks)
{
    auto *model = new QStandardItemModel(&view);
    for (const Mark &mark : marks) {
        auto *item = new QStandardItem(mark.name);
        item->setData(QVariant::fromValue(GeoPoint{mark.latitude, mark.longitude}), Map::PlaceRole);
        item->setData(int(mark.kind), Map::KindRole);
        item->setData(mark.description, Qt::AccessibleDescriptionRole);
        item->setData(mark.label, Map::LabelRole);
        if (mark.linkedPlace) {
            item->setData(QVariant::fromValue(*mark.linkedPlace), Map::LinkedPlaceRole);
            item->setData(mark.linkedName, Map::LinkedNameRole);
        }
        model->appendRow(item);
    }
    QAbstractItemModel *old = view.model();
    view.setModel(model);
    if (old && old->parent() == &view)
        old->deleteLater();
    return model;
}

// A choice made elsewhere (a list beside the map): the row `row` made current.
inline void chooseRow(MapView &view, int row)
{
    view.selectionModel()->setCurrentIndex(view.model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// A list's or a table's rows as the player reads them.
inline int currentRow(const QAbstractItemView *view)
{
    return view->currentIndex().row();
}

inline void setCurrentRow(QAbstractItemView *view, int row)
{
    view->setCurrentIndex(view->model()->index(row, 0));
}

inline QString cellText(const QAbstractItemView *view, int row, int column = 0)
{
    return view->model()->index(row, column).data().toString();
}

inline QString currentText(const QAbstractItemView *view)
{
    return cellText(view, currentRow(view));
}

// The row whose first cell reads `name`, or -1.
inline int rowOf(const QAbstractItemView *view, const QString &name)
{
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (cellText(view, row) == name)
            return row;
    return -1;
}
