#pragma once

#include "platform/db/DataSet.h"

#include <vector>

namespace tarvik {

// For the length of an export: the dataset's controls disabled and the handlers named
// set aside and cleared, so grids and handlers bound to the dataset do no work while
// the rows are read. Everything is given back however the export ends; a handler that
// was not assigned stays cleared.
class DataSetQuiet {
public:
    DataSetQuiet(TDataSet& dataSet, std::initializer_list<Event<TDataSet*>*> handlers)
        : m_dataSet(dataSet) {
        for (Event<TDataSet*>* event : handlers) {
            m_aside.push_back({event, event->handler()});
            *event = nullptr;
        }
        m_dataSet.DisableControls();
    }
    ~DataSetQuiet() {
        for (auto& [event, handler] : m_aside) {
            *event = handler;
        }
        m_dataSet.EnableControls();
    }
    DataSetQuiet(const DataSetQuiet&) = delete;
    DataSetQuiet& operator=(const DataSetQuiet&) = delete;

private:
    struct Aside {
        Event<TDataSet*>* event;
        Event<TDataSet*>::Handler handler;
    };
    TDataSet& m_dataSet;
    std::vector<Aside> m_aside;
};

} // namespace tarvik
