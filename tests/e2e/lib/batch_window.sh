# Sourced by the end-to-end scripts that use the batch window (not a test itself).
# Needs ImageMagick (import, convert, compare).
#
#   batch_click_mode_button WINDOW   clicks the mode button, then moves the pointer
#                                    away so that no hover look stays
#   batch_mode_caption WINDOW OUT    writes the mode button's caption as a mask of
#                                    its white text pixels: the same whatever the
#                                    button's face looks like (hovered or not)
#   batch_caption_drawn MASK         the mask shows some text
#   batch_same_mask A B              the two masks are equal

batch_click_mode_button() {
  xdotool mousemove --window "$1" 584 52 click 1
  xdotool mousemove --window "$1" 300 300
}

batch_mode_caption() {
  local shot
  shot=$(mktemp --suffix=.png)
  import -window "$1" "$shot" && convert "$shot" -crop 64x24+552+40 +repage -colorspace gray -threshold 85% "$2"
  local status=$?
  rm -f "$shot"
  return "$status"
}

batch_caption_drawn() {
  [ "$(convert "$1" -format '%[fx:mean>0]' info: 2>/dev/null)" = 1 ]
}

batch_same_mask() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]
}
