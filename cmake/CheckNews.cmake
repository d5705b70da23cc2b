# cmake -DNEWS=NEWS.md -DVERSION=x.y.z -DDATE=yyyy-mm-dd -P CheckNews.cmake: fails
# unless the newest entry of NEWS.md (its first "## " heading) is this version and day.
file(STRINGS "${NEWS}" headings REGEX "^## ")
list(LENGTH headings count)
if(count EQUAL 0)
  message(FATAL_ERROR "${NEWS} has no release entry")
endif()
list(GET headings 0 newest)
if(NOT newest STREQUAL "## ${VERSION} (${DATE})")
  message(FATAL_ERROR "${NEWS}'s newest entry is \"${newest}\", not \"## ${VERSION} (${DATE})\"")
endif()
