# Writes the page's service worker from its template, its version the digest of the page's
# other files, so that a build that changes any of them installs a new worker.
#   cmake -DTEMPLATE=sw.js.in -DOUTPUT=page/sw.js -DFILES="a;b;..." -P service_worker.cmake
set(digests "")
foreach(file IN LISTS FILES)
  file(SHA256 "${file}" digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 PAGE_VERSION)
set(PAGE_VERSION "velmorique-${PAGE_VERSION}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
