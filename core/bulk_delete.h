#pragma once
// Deleting many vouchers in steps under one savepoint, so the whole run can still be undone.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/books.h"

class BulkDelete {
public:
    // Checks the permission, then opens the savepoint.
    BulkDelete(Books& books, std::vector<int64_t> ids);
    ~BulkDelete();
    BulkDelete(const BulkDelete&) = delete;
    BulkDelete& operator=(const BulkDelete&) = delete;

    // Deletes up to count more; true while vouchers remain, false once all are deleted and
    // committed.
    bool step(int count);
    // Rolls back every deletion made so far.
    void cancel();

    Books* books;
    std::vector<int64_t> ids;
    size_t next = 0;
    std::unique_ptr<Tx> tx;

private:
    void release();
};
