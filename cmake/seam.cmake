# The seam between the core and the back ends: the headers of platform/, and the key
# vocabulary both sides speak. The build and the layer check take it from here.
set(velmorique_seam
  platform/platform.h platform/process.h platform/standard_handles.h platform/output_block.h
  platform/screen.h platform/keyboard.h platform/pc_services.h platform/scan_codes.h)
