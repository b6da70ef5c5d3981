#pragma once
// Delivery of a job's documents into its user's inbox, whole or not at all: each document
// appears whole, in order; when one cannot be delivered the job fails naming the ones
// already delivered, and a record beside the job's pages keeps a retry from delivering
// them twice.
#include <string>
#include <vector>

#include "ocr_program/SearchablePdf.h"

namespace folvex::ocr_program {

// Delivers the documents in order, named as the station names closed jobs (the title's
// file name, then -001, -002 ...; without a title the next Scanner-<n>.pdf each). The
// record file ("<document number>;<name>" lines) is read first, so documents it names
// are not delivered again, and is added to after each delivery. Returns the names of all
// documents of the job. Throws std::runtime_error saying why a document cannot be
// delivered and which were delivered already.
std::vector<std::string> DeliverDocuments(const JobDocuments& documents, const std::string& inbox,
                                          const std::string& title, const std::string& record);

// What a job became, one line: "job3: Scanner-8.pdf (2 pages) delivered to Front Desk."
// for one document, "job3: 3 documents (7 pages) delivered to Alice." for more, and for
// none the reason there is none; then how many blank pages were left out, if any.
std::string DeliveredLine(const std::string& job, const std::vector<std::string>& names, const JobDocuments& documents,
                          const std::string& user);

}  // namespace folvex::ocr_program
