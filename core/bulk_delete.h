#pragma once
// Deleting many vouchers under a progress box: the whole run is one transaction at its end, so
// it can be cancelled until then and holds no lock on the company between steps.
#include <cstdint>
#include <vector>

#include "core/books.h"

class BulkDelete {
public:
    // Checks the permission.
    BulkDelete(Books& books, std::vector<int64_t> ids);
    ~BulkDelete();
    BulkDelete(const BulkDelete&) = delete;
    BulkDelete& operator=(const BulkDelete&) = delete;

    // Moves up to count further through the list; true while vouchers remain, false once all
    // are deleted and committed.
    bool step(int count);
    // Ends the run with nothing deleted.
    void cancel();

    Books* books;
    std::vector<int64_t> ids;
    size_t next = 0;
    bool open = true;

private:
    void release();
};
