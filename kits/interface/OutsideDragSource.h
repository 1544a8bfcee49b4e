// A drag of the program's own that another program takes: its requests become the negotiated
// drag-and-drop requests (B_COPY_TARGET) that the drag's reply handler answers, as a drop on
// one of our windows would make them.
#pragma once

#include "WindowPrivate.h"

#include "backend/DisplayBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace BPrivate {

class OutsideDragSource : public DragSource {
public:
	explicit OutsideDragSource(std::shared_ptr<DragSession> drag);

	// The data of a type the reply handler sends back in a B_MIME_DATA reply; a file type of
	// the drag (one of its "be:filetypes") that it does not send is written into a scratch file
	// and read back.
	bool DataForType(const std::string& type, std::vector<uint8>* data) override;
	// Asks the reply handler to write the file at path, a file type of the drag.
	bool SaveTo(const std::string& path, const std::string& type) override;
	void Finished(bool dropped) override;
	// The program's drag ends with it, before the button's release.
	void Cancelled() override;

private:
	bool OffersFileType(const std::string& type) const;

	std::shared_ptr<DragSession> fDrag;
};

} // namespace BPrivate
